// The program's resources: registered once at start-up, before the first
// dialog, menu, accelerator table or icon is loaded; found by identifier.
#include "pm_layer.h"

namespace pm {

namespace {

const PmResources NO_RESOURCES = {};
const PmResources *registered = &NO_RESOURCES;

template <typename T>
const T *ById(std::span<const T> table, ULONG id)
{
  for (const T &t : table)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace

const PmDialogTemplate *FindDialogTemplate(ULONG id)
{
  return ById(registered->dialogs, id);
}

const PmIconTemplate *FindIconTemplate(ULONG id)
{
  return ById(registered->icons, id);
}

const PmMenuTemplate *FindMenuTemplate(ULONG id)
{
  return ById(registered->menus, id);
}

const PmAccelTableTemplate *FindAccelTemplate(ULONG id)
{
  return ById(registered->accelTables, id);
}

}  // namespace pm

void PmRegisterResources(const PmResources &resources)
{
  pm::registered = &resources;
}
