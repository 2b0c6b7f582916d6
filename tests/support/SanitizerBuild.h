#pragma once

// CINDRAL_SANITIZER_BUILD is 1 where AddressSanitizer or ThreadSanitizer brings its own allocator:
// gcc says so with __SANITIZE_ADDRESS__ / __SANITIZE_THREAD__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CINDRAL_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CINDRAL_SANITIZER_BUILD 1
#endif
#endif
#ifndef CINDRAL_SANITIZER_BUILD
#define CINDRAL_SANITIZER_BUILD 0
#endif
