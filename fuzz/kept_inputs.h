#ifndef SMFEXPAND_FUZZ_KEPT_INPUTS_H_
#define SMFEXPAND_FUZZ_KEPT_INPUTS_H_

#include <string>
#include <vector>

// An input the fuzzer keeps in git: its file's name and its bytes.
struct KeptInput {
  std::string name;
  std::string bytes;
};

// Every file in `folder` (fuzz/corpus, fuzz/regressions), in name order
// (none where there is no such folder), and the names of those that could
// not be read.
struct KeptInputs {
  std::vector<KeptInput> inputs;
  std::vector<std::string> unreadable;
};
KeptInputs kept_inputs(const std::string &folder);

#endif  // SMFEXPAND_FUZZ_KEPT_INPUTS_H_
