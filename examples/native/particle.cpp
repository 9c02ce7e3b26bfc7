// The native methods of Particle.
#include <algorithm>
#include <cctype>
#include <string>

#include "Particle.h"

namespace {

// The places at which the particle stopped, newest first, and the stretches between the walls that it has stopped in.
void record(const ClassParticle* particle) {
    const int place = std::min(static_cast<int>(particle->position), obj_length(particle->visited) - 1);
    const std::span<int32_t> trail = elementsOf(particle->trail.get());
    std::shift_right(trail.begin(), trail.end(), 1);
    trail.front() = place;
    elementsOf(particle->visited.get())[place] = true;
}

std::string textOf(Hjava_lang_String* string) {
    char text[100];
    return javaString2CString(string, text, sizeof text);
}

}  // namespace

double Particle_advance(HParticle* self, long id, int64_t ticks, float thrust) {
    ClassParticle* particle = unhand(self);
    particle->id = id;
    particle->age += ticks;
    particle->speed += thrust;

    double distance = 0;
    for (; ticks > 0 && particle->alive; ticks--) {
        const double step =
            std::clamp<double>(particle->speed, -particle->position, Particle_WALL - particle->position);
        particle->position += step;
        distance += std::abs(step);
        if (step == particle->speed) continue;
        particle->speed = -particle->speed;
        particle->alive = ++particle->bounces < Particle_MAX_BOUNCES;
    }
    record(particle);
    return distance;
}

long Particle_mirror(HParticle* self, Hjava_lang_String* prefix) {
    // Making a String may collect, and move the body: it is looked up afterwards.
    const std::string name = textOf(prefix) + textOf(unhand(self)->name);
    Hjava_lang_String* string = makeJavaString(name.c_str(), static_cast<int>(name.size()));
    if (!string) return 0;

    ClassParticle* particle = unhand(self);
    particle->name = string;
    particle->symbol = std::toupper(particle->symbol);
    particle->charge = -particle->charge;
    return particle->charge;
}

HParticle* Particle_older(HParticle* /*null for a static method*/, HParticle* a, HParticle* b) {
    if (a && b) return unhand(a)->age >= unhand(b)->age ? a : b;
    SignalError(nullptr, "java/lang/NullPointerException", nullptr);
    return nullptr;
}
