#include "apps/common/program.h"
#include "profiles/com_a/com_a_profile.h"

int main(int argc, char** argv) { return k2::app::run(argc, argv, k2::com_a::profile()); }
