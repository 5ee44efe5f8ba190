// tinctor: the palette editor on the controlling terminal.
#include "editor/editor.h"
#include "platform/terminal/term_frontend.h"

int main(int argc, char** argv) {
    term_start();
    tinctor_main(argc, argv);
}
