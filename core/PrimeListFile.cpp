// The prime list file: no header, plain decimal digits, CR LF after every line.
#include "core/PrimeListFile.h"

#include <charconv>
#include <limits>

#include "platform/CutShortCopies.h"
#include "platform/Utf8TextWriter.h"

namespace arvelon::core {

bool WritePrimeListFile(const std::string& path, const PrimeStore& primes,
                        const SaveControl& control) {
    // digits10 is 19 for 64 bits, and the largest value, 18446744073709551615, has 20 digits; with
    // that room std::to_chars cannot fail, so its error code is not looked at.
    constexpr std::size_t kMaxDigits = std::numeric_limits<std::uint64_t>::digits10 + 1;
    const auto goOn = [&](std::size_t written) {
        return !control.progress || control.progress(written, primes.size());
    };
    platform::Utf8TextWriter writer(path, control.cancel);
    std::size_t written = 0;
    try {
        for (const std::uint64_t prime : primes) {
            char* const line = writer.StartLine(kMaxDigits);
            writer.EndLine(std::to_chars(line, line + kMaxDigits, prime).ptr);
            // 40000 primes are reported here at 16384 and 32768; the full total comes from
            // Commit's callback.
            if (++written % kSaveProgressStep == 0 && !goOn(written)) {
                return false;
            }
        }
        return writer.Commit([&] { return goOn(primes.size()); }, control.beginCopy);
    } catch (const platform::WriteCancelled&) {
        // A cancel seen inside the writer arrives as an exception and becomes the same false as a
        // refused progress report; other errors pass to the caller.
        return false;
    }
}

std::vector<std::string> TakeCutShortSaveMessages() {
    std::vector<std::string> messages;
    for (const auto& copy : platform::TakeCutShortCopies()) {
        // Names both files, since the target is cut and only the stage holds every line.
        messages.push_back("A save of \"" + copy.target +
                           "\" was cut short; the whole list is in \"" + copy.stage + "\".");
    }
    return messages;
}

}  // namespace arvelon::core
