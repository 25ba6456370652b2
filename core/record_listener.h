// Told which records of a session's store came from which input, so that
// they can be kept elsewhere (the archive) while the window goes on.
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
};

}  // namespace k2
