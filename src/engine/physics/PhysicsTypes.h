#pragma once
#include <cstdint>
#include <span>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace cf {

class Collider;
class RigidBody;

// How addForce/addTorque read their argument.
enum class ForceMode {
    Force,          // N (N·m): spread over the whole next step, mass-dependent
    Impulse,        // N·s (N·m·s): applied at once
    Acceleration,   // m/s² (rad/s²): spread over the next step, mass-independent
    VelocityChange, // m/s (rad/s): applied at once, mass-independent
};

enum class Space { World, Local };

// Per-axis freeze flags of a body; the values are the ones the game data stores, so
// 98 freezes position x and rotation y and z, 126 freezes everything. Axes are world axes.
namespace Freeze {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t PositionX = 2;
inline constexpr uint32_t PositionY = 4;
inline constexpr uint32_t PositionZ = 8;
inline constexpr uint32_t RotationX = 16;
inline constexpr uint32_t RotationY = 32;
inline constexpr uint32_t RotationZ = 64;
inline constexpr uint32_t Position = PositionX | PositionY | PositionZ;
inline constexpr uint32_t Rotation = RotationX | RotationY | RotationZ;
inline constexpr uint32_t All = Position | Rotation;
} // namespace Freeze

// How two colliders' friction (or restitution) make the contact's value. When the two
// colliders ask for different rules the later one in this list wins.
enum class CombineRule { Average, Minimum, Multiply, Maximum };

struct PhysicsMaterial {
    float friction = 0.6f;   // Coulomb coefficient, 0 = ice
    float restitution = 0;   // 0 = no bounce, 1 = elastic
    CombineRule frictionCombine = CombineRule::Average;
    CombineRule restitutionCombine = CombineRule::Average;
};

inline constexpr int LayerCount = 32;
inline constexpr uint32_t AllLayers = 0xffffffffu;
constexpr uint32_t layerBit(int layer) { return 1u << static_cast<uint32_t>(layer); }

struct RaycastHit {
    glm::vec3 point{0};  // m, world
    glm::vec3 normal{0}; // unit, world, facing the ray's origin
    float distance = 0;  // m from the origin
    Collider* collider = nullptr;
    RigidBody* body = nullptr; // null for static colliders
};

enum class ContactEvent {
    Begin,        // first step the two colliders touch
    Stay,         // every following step they still touch
    End,          // first step they no longer touch
    TriggerEnter, // the same three for pairs where at least one collider is a trigger
    TriggerStay,
    TriggerExit,
};

struct ContactPoint {
    glm::vec3 position{0}; // m, world
    glm::vec3 normal{0};   // unit, world, pointing from otherCollider towards collider
    float separation = 0;  // m, negative while penetrating
};

// One touching pair of colliders over one game step. Reports for the other collider's
// point of view are the same with the impulse and normals negated.
struct ContactReport {
    ContactEvent event = ContactEvent::Begin;
    Collider* collider = nullptr;
    Collider* otherCollider = nullptr;
    RigidBody* body = nullptr;      // collider's body, null when static
    RigidBody* otherBody = nullptr; // otherCollider's body, null when static
    // N·s: total contact impulse (normal and friction) on `body` over all substeps of the
    // step; divide by the step time for the mean force. Zero for triggers, End, and pairs
    // whose bodies sleep (they still report Stay).
    glm::vec3 impulse{0};
    // The points of the last substep in which the pair touched; valid until the next step.
    std::span<const ContactPoint> points;
};

} // namespace cf
