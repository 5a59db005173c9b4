#pragma once

namespace tesk {

// `tesk snapshot [--json]`: the running instance's snapshot, asked over the
// session bus; without one, this machine sampled once (said on stderr).
int runSnapshotCommand(bool json);

}  // namespace tesk
