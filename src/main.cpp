// Process entry of Velmora Desktop: the window build hands the process to the shell.
#ifdef VELMORA_WITH_SHELL
#include "shell/shell_app.hpp"

int main(int argc, char** argv) { return velmora::shell::run(argc, argv); }
#else
#include <cstdio>

int main() {
    std::fputs("velmora-desktop: bu derlemede pencere yok (GTK/WebKitGTK kabuğu derlenmedi).\n", stderr);
    return 1;
}
#endif
