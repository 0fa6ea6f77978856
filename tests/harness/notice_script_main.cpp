// velmora-notice-script: prints the script the window runs in the interface it loaded again
// after its web process ended, so that the end-to-end tests can place the same notice.

#include <iostream>

#include "shell/web_process_watch.hpp"

int main() {
    using namespace velmora::shell;
    std::cout << reload_notice_script(reload_notice_text(WEBKIT_WEB_PROCESS_CRASHED));
    return 0;
}
