#include <cstdio>

int main(int argc, char** argv) {
    std::puts("TorvaneWeb: the server is not wired yet.");
    return 0;
}
