// A job type that asks for more than the job carries. The model's rules say
// what each job type needs (the alerts of the job-type option that the
// sheets judge at OK and Apply: a locked print without its password, a
// sample or held print without its user ID); the job's texts reach the
// rendering library from the job-control library at the start of the
// document. A job whose job type still lacks what it needs is never sent as
// that job type: the printer would hold it with nothing that releases it.
// Where the administrator locked the job type (Setting Locks) the job is
// refused, so that it is never printed openly; otherwise it is printed as a
// normal job.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// What became of the job's type.
enum class JobTypeOutcome {
  kSent,     // the job type has what it needs (or needs nothing)
  kNormal,   // it lacked something: the job goes as a normal job
  kRefused,  // it lacked something and the administrator locked it: the job is refused
};

// The job type of the context's settings judged and settled; for a refusal
// `why` (when given, `chars` characters) receives the text of the model's
// message that names what is missing.
JobTypeOutcome JobCmdSettleJobType(DriverContext* ctx, WCHAR* why, DWORD chars);
