// tinctor-palette install: makes a palette the colours a terminal starts with.
#include "palette_tool/commands.h"
#include "palette_tool/install/install_options.h"
#include "palette_tool/tool.h"

int run_install(int argc, char** argv) {
    install_options o = parse_install_options(argc, argv, true);
    if (argc - o.operand != 1) usage_error("install takes one FILE");
    const loaded_palette loaded = load_input(argv[o.operand], o.from);
    change_set changes;
    o.installer->install(loaded.colors, o.name, changes);
    carry_out(o, changes, true);
    return 0;
}
