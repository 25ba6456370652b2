// SPDX-License-Identifier: GPL-3.0-or-later
// Told which records of a session's store came from which input, so that
// they can be kept elsewhere (the archive) while the window goes on. Records
// are only overwritten after Session::reset(), which tells the listener
// first; anything that empties the store goes through it.
#pragma once

#include <string>

namespace k2 {

class Session;

class RecordListener {
 public:
  virtual ~RecordListener() = default;
  // Records `first` to `last` of the session's store came from `source`: the
  // path of the file just read, or the name of a live link. Called on the
  // thread that loads; the records may be overwritten by the next load.
  virtual void records_added(const Session& session, const std::string& source, int first,
                             int last) = 0;
  // The store is about to be emptied (a new load): records reported so far
  // will be overwritten. Whoever still reads them must be done on return.
  virtual void store_reset(const Session& /*session*/) {}
};

}  // namespace k2
