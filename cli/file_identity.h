#ifndef SMFEXPAND_CLI_FILE_IDENTITY_H_
#define SMFEXPAND_CLI_FILE_IDENTITY_H_

// True when both paths exist and the file system resolves them to one file,
// however they are spelled: "./x", "d/../x", a hard or symbolic link, or
// another letter case where names are case-insensitive. A path that does not
// exist yet names no file.
bool same_existing_file(const char *a, const char *b);

#endif  // SMFEXPAND_CLI_FILE_IDENTITY_H_
