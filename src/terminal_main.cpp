// tinctor: the palette editor on the controlling terminal.
#include "editor/editor.h"
#include "platform/services.h"

int main(int argc, char** argv) {
    services_start();
    tinctor_main(argc, argv);
}
