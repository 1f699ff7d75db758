// Writes the manual page kovrat(6): kovrat_manpage OUTPUT DATE RESOURCE-FOLDER (run by the build).
#include <cstdio>
#include <string>

#include "app/ManualPage.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT DATE RESOURCE-FOLDER\n", argc > 0 ? argv[0] : "");
        return 2;
    }
    std::string page = kovrat::manualPage(argv[2], argv[3]);
    // The page goes to a neighbouring file first, so a failed write leaves an existing OUTPUT as
    // it was.
    std::string temporary = std::string(argv[1]) + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    bool written = f && std::fwrite(page.data(), 1, page.size(), f) == page.size();
    // Closing flushes what is still buffered, so a full disk may show only here; the rename must
    // wait for it.
    if (f && std::fclose(f) != 0) written = false;
    if (!written || std::rename(temporary.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
