#ifndef SMFEXPAND_SMF_INLINING_H_
#define SMFEXPAND_SMF_INLINING_H_

// Where the per-byte path of a track is inlined. Natively, all of it goes into
// copy_track. In WebAssembly, V8 first runs each function from a quick baseline
// compile and uses its optimised code only from the next call on: a track
// copied in one call would run at the baseline's speed to its end. There the
// path goes into copy_event_run instead, which is called once per 16 KiB of the
// body, so that all but the first few runs of a file are optimised.
#if defined(__EMSCRIPTEN__)
#define SMFEXPAND_TRACK_COPY
#define SMFEXPAND_EVENT_RUN [[gnu::noinline, gnu::flatten]]
#else
#define SMFEXPAND_TRACK_COPY [[gnu::flatten]]
#define SMFEXPAND_EVENT_RUN
#endif

#endif  // SMFEXPAND_SMF_INLINING_H_
