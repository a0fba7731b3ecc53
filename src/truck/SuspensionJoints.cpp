/*
 * Reads one spring strength and one damping value from the configured fields and writes them into
 * two drives, vertical travel and pitch, of four six-axis joints. configure has to run before
 * awake, which uses the joint pointers without a null check.
 */
#include "truck/SuspensionJoints.h"

#include "engine/components/Joints.h"
#include "engine/core/Fields.h"

namespace cf {

void SuspensionJoints::configure(const Fields& f) {
    suspensionForce = f.getFloat("suspensionForce", suspensionForce);
    damperForce = f.getFloat("damperForce", damperForce);
    anchorOffset = f.getFloat("anchorOffset", anchorOffset);
    const auto joints = f.components<SixAxisJointComponent>("Suspension_Cj");
    if (joints.size() != Suspension_Cj.size()) f.fail("Suspension_Cj", "must list 4 six-axis joints");
    for (size_t i = 0; i < joints.size(); ++i) {
        if (!joints[i]) f.fail("Suspension_Cj", "names an object without a SixAxisJoint");
        Suspension_Cj[i] = joints[i];
    }
}

void SuspensionJoints::awake() {
    for (SixAxisJointComponent* joint : Suspension_Cj) {
        JointDrive vertical = joint->linearDrive(JointAxis::Y);
        vertical.positionSpring = suspensionForce;
        vertical.positionDamper = damperForce;
        joint->setLinearDrive(JointAxis::Y, vertical);
        // Pitch gets twice the vertical spring, 1200 at the default 600, with the same damping.
        // Both drives are read, changed and written back so that their other settings survive.
        JointDrive pitch = joint->angularDrive(JointAxis::X);
        pitch.positionSpring = 2 * suspensionForce;
        pitch.positionDamper = damperForce;
        joint->setAngularDrive(JointAxis::X, pitch);
    }
}

} // namespace cf
