// The module description every executable of the suite carries, in a section
// of its own: `readelf -p .tavix.description PROGRAM` or `strings` shows it.
__attribute__((used, section(".tavix.description")))
static const char kModuleDescription[] = "Fan/temp/voltage monitor for TAVIX mainboards";
