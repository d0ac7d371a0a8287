// Sanitized: whether this test program runs under a sanitizer, whose checks slow it down many
// times, so that long sweeps can take a share of their numbers there.
#pragma once

namespace arvelon::test {

inline constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

}  // namespace arvelon::test
