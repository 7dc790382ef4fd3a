#ifndef SMFEXPAND_WEB_SMFEXPAND_WEB_H_
#define SMFEXPAND_WEB_SMFEXPAND_WEB_H_

// The one function the page's worker calls: `smfexpand SOURCE DEST` on two
// paths of the module's file system, its lines on standard output, flushed
// before it returns. Returns the run's result code.
extern "C" int smfexpand_run(const char *source, const char *dest);

#endif  // SMFEXPAND_WEB_SMFEXPAND_WEB_H_
