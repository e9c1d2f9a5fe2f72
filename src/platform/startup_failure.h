// How start-up gives up: one clear line on standard error, status 1.
#pragma once

[[noreturn]] void startup_failed(const char *format, ...)
    __attribute__((format(printf, 1, 2)));
