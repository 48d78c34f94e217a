// The sanitizer settings of the engine fuzz targets; included once by each target.
//
// Each input allocates and frees the working arrays of whole analyses: a smaller quarantine and
// no fill of fresh blocks keep ASan from mapping and clearing new pages for every one of them,
// while a use after free within an input is still caught. Freed pages stay mapped: handing them
// back to the system every few seconds only to fault them in again cost a tenth of the time.
// Eight frames of an allocation's stack locate it; the full thirty were unwound on every allocation.
#pragma once

// The name is the sanitizer runtime's own hook.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char *__asan_default_options() {
    return "quarantine_size_mb=16:max_malloc_fill_size=0:allocator_release_to_os_interval_ms=-1"
           ":malloc_context_size=8";
}
