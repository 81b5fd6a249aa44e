// Reading the update page: any bytes a server sends, and fields planted in
// noise, read back as planted.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "text/ByteOps.h"
#include "update/CheckForUpdate.h"
#include "update/ExtractField.h"

using namespace kelmora;

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string before = in.ConsumeRandomLengthString(40);
    const std::string value = in.ConsumeRandomLengthString(20);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    static const Text key = lit("版本表示="), marker = lit("[版本表示]");

    // Any page: whatever comes back is a piece of the page.
    const Text noise(rest.data(), qsizetype(rest.size()));
    require(noise.contains(ExtractField(noise, key, marker)));
    (void)readUpdatePage(noise);

    // A field planted after ASCII noise reads back as planted, as long as its
    // value holds no marker and the noise no key.
    Text lead;
    for (const char c : before) lead += char(c & 0x7F);
    const Text planted(value.data(), qsizetype(value.size()));
    const Text page = lead + key + planted + marker + noise;
    if (ByteFind(lead + key, key, 1, true) == ByteLength(lead) + 1 &&
        ByteFind(planted + marker, marker) == ByteLength(planted) + 1)
        require(ExtractField(page, key, marker) == planted);
    return 0;
}
