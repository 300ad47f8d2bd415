// Fontconfig, PulseAudio and GLib (under GStreamer) keep allocations for the
// life of the process, which the leak checker of the sanitizer build would
// report as ours. GLib formats strings through the C library's vasprintf,
// and the fast unwinder sees no further than that frame; nothing of ours
// calls it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpulse.so\nleak:libglib-2.0.so\nleak:libgstreamer-1.0.so\n"
         "leak:__vasprintf_internal\n";
}
