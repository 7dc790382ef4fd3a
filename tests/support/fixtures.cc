/*
 * Gathers named input files with their expected exit codes from three sources, dropping any whose
 * bytes came earlier, so the first name given to an input stays.
 */
#include "tests/support/fixtures.h"

#include <set>

#include "tests/support/end_to_end_cases.h"
#include "tests/support/midi_generator.h"
#include "tests/support/scratch.h"

std::vector<Fixture> whole_file_fixtures(const std::string &examples_dir,
                                         int generated) {
  std::vector<Fixture> fixtures;
  std::set<std::string> seen;
  auto add = [&](std::string name, const std::string &bytes, int code) {
    if (seen.insert(bytes).second) {
      fixtures.push_back({std::move(name), bytes, code});
    }
  };
  add("Example", read_file(examples_dir + "/scale.mid").value_or(""), 0);
  const std::vector<std::string> plain_run = {kSource, kDest};
  for (const Case &c : platform_cases()) {
    // Only runs that start without an old destination and check the new one qualify, since a
    // fixture carries neither arguments nor earlier output.
    if (c.source && c.args == plain_run && c.checked == kDest && !c.old_dest) {
      add(c.name, *c.source, c.code);
    }
  }
  Generator generator(20261223, true);
  for (int i = 0; i < generated; ++i) {
    add("Generated" + std::to_string(i), generate_file(generator).compact, 0);
  }
  return fixtures;
}
