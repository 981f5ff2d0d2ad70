// The "数据维护" commands: backup and restore of the information database. They open no page;
// the page on screen stays.
#pragma once

#include "shell/PageContext.h"

namespace MaintenanceCommands {

// "数据库备份".
void backup(const PageContext& context);
// "数据库还原".
void restore(const PageContext& context);

} // namespace MaintenanceCommands
