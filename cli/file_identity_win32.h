#ifndef SMFEXPAND_CLI_FILE_IDENTITY_WIN32_H_
#define SMFEXPAND_CLI_FILE_IDENTITY_WIN32_H_

#include <windows.h>

// Two records of GetFileInformationByHandle describe one file when the
// volume serial number and both halves of the file index agree.
bool same_file_information(const BY_HANDLE_FILE_INFORMATION &a,
                           const BY_HANDLE_FILE_INFORMATION &b);

#endif  // SMFEXPAND_CLI_FILE_IDENTITY_WIN32_H_
