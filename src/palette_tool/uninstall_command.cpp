// tinctor-palette uninstall: takes out of a terminal's configuration what install put in.
#include "palette_tool/commands.h"
#include "palette_tool/install/install_options.h"
#include "palette_tool/tool.h"

int run_uninstall(int argc, char** argv) {
    install_options o = parse_install_options(argc, argv, false);
    if (argc != o.operand) usage_error("uninstall takes no operand");
    change_set changes;
    o.installer->uninstall(o.name, changes);
    carry_out(o, changes, false);
    return 0;
}
