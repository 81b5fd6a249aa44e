// A stand-in for the resolver, preloaded into a child program by the update
// window test: the lookup of one host name never answers within a minute, as
// on a machine whose network is down. It leaves a mark file when the lookup
// starts. Every other name goes to the real resolver.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdlib.h>
#include <unistd.h>
#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
    if (node && std::strcmp(node, "slow-lookup.kelmora.test") == 0) {
        if (const char* mark = getenv("KELMORA_SLOW_LOOKUP_MARK")) {
            const int fd = open(mark, O_WRONLY | O_CREAT, 0600);
            if (fd >= 0) close(fd);
        }
        sleep(60);
        return EAI_AGAIN;
    }
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, res);
}
