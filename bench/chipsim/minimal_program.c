/* Starts and exits: the floor for whole-process times. */
int main(void)
{
  return 0;
}
