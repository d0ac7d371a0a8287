// The prime list file: no header, plain decimal digits, CR LF after every line.
#include "core/PrimeListFile.h"

#include <charconv>

#include "platform/Utf8TextWriter.h"

namespace arvelon::core {

bool WritePrimeListFile(const std::string& path, const PrimeStore& primes,
                        const SaveProgress& progress) {
    platform::Utf8TextWriter writer(path);
    char digits[20];
    std::size_t written = 0;
    for (const std::uint64_t prime : primes) {
        const auto end = std::to_chars(digits, digits + sizeof digits, prime).ptr;
        writer.WriteLine(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        if (++written % kSaveProgressStep == 0 && progress && !progress(written, primes.size())) {
            return false;
        }
    }
    writer.Commit();
    return true;
}

}  // namespace arvelon::core
