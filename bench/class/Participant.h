#pragma once

#include <string>

namespace zuv::bench {

// What one participant is in the class: the teacher, a student on stage or one who listens.
struct ParticipantRole {
    std::string role;  // "teacher", "stage", "student"
    std::string controlBase, caFile, room, uid;
    bool window = false;  // runs a class window's receive path (WindowPath) and reports it
    bool listens = true;  // subscribes as a class window does; otherwise only publishes
};

// The child mode: joins, publishes what its role publishes, subscribes as a class window does and
// answers the commands on its standard input ("m" starts the measured window, "e" ends it and
// reports; end of input leaves the class).
int runParticipant(const ParticipantRole& who);

}  // namespace zuv::bench
