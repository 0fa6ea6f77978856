// Process entry of the headless build (the window build uses src/platform/shell).
#include <cstdio>

int main() {
    std::fputs("velmora-desktop: bu derlemede pencere yok (GTK/WebKitGTK kabuğu derlenmedi).\n", stderr);
    return 1;
}
