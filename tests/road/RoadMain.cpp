// The main of the road tests that drive windows (RoadMain.h).

#include "RoadMain.h"

int main(int argc, char** argv) { return zuv::road::runRoadTests(argc, argv); }
