// The scribix command.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("scribix 1.0.0.0");
        return 0;
    }
    std::fputs("usage: scribix --version\n", stderr);
    return 2;
}
