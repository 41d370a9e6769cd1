// The harness test's program: it reports the word size it was built for and
// the machine it runs on, so that the test can tell a 32-bit run inside the
// guest from anything else, and it ends with an exit code of its own, so
// that the test sees exit codes come back from the guest unchanged.
#include <windows.h>

#include <cstdio>

int main() {
    char computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof computer;
    if (!GetComputerNameA(computer, &size)) return 1;
    std::printf("bits=%u computer=%s\n", static_cast<unsigned>(sizeof(void*) * 8), computer);
    return 42;
}
