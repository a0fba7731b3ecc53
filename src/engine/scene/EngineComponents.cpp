/*
 * Fills a component registry with the engine's own component types, each under the text name it is
 * created by. Types that need nothing are added by type alone, while sound sources, listeners,
 * reverb zones and particle systems go in as factories that carry what their constructors need.
 * The sound factories hold references to the engine or its audio system, so both must outlive
 * every use of those factories.
 */
#include "engine/scene/EngineComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/components/AudioListener.h"
#include "engine/components/AudioReverbZone.h"
#include "engine/components/AudioSourceComponent.h"
#include "engine/components/CameraComponent.h"
#include "engine/components/Colliders.h"
#include "engine/components/GroupSwitch.h"
#include "engine/components/Joints.h"
#include "engine/components/LensBlur.h"
#include "engine/components/MeshRenderer.h"
#include "engine/components/ObjectSwitch.h"
#include "engine/components/ParticleSystemComponent.h"
#include "engine/components/PointLightComponent.h"
#include "engine/components/Rigidbody.h"
#include "engine/components/VirtualCamera.h"
#include "engine/spline/SplineNode.h"
#include "engine/spline/SplinePath.h"
#include "engine/components/ReflectionProbe.h"
#include "engine/components/RenderSettings.h"
#include "engine/ui/Controls.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Widgets.h"

namespace cf {

void registerEngineComponents(ComponentRegistry& r, Engine& engine) {
    r.add<Canvas>("Canvas");
    r.add<RectLayout>("RectLayout");
    r.add<WidgetFade>("WidgetFade");
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<Button>("Button");
    r.add<Slider>("Slider");
    r.add<Toggle>("Toggle");
    r.add<Dropdown>("Dropdown");
    r.add<InputField>("InputField");
    r.add<ScrollContent>("ScrollContent");
    r.add<PanelAnimator>("PanelAnimator");
    r.add<MeshRenderer>("MeshRenderer");
    // Dereferences the engine's audio pointer at once, so the engine must have made its audio
    // system before it registers components.
    AudioSystem& audio = engine.audio();
    // The clip library is reached only when a source looks a name up, not at registration, so
    // registering does not set off the making of clips.
    r.add("AudioSource", [&audio, &engine] {
        return std::make_unique<AudioSourceComponent>(audio, [&engine](std::string_view name) { return engine.clips().get(name); });
    });
    r.add("AudioListener", [&audio] { return std::make_unique<AudioListener>(audio); });
    r.add("AudioReverbZone", [&audio] { return std::make_unique<AudioReverbZone>(audio); });
    r.add<CameraComponent>("Camera");
    r.add<PointLightComponent>("PointLight");
    // Copied once at registration: in an unseen run, simulate is false for every particle system
    // this factory makes.
    r.add("ParticleSystem", [simulate = !engine.config().unseen] { return std::make_unique<ParticleSystemComponent>(simulate); });
    r.add<ReflectionProbe>("ReflectionProbe");
    r.add<Rigidbody>("Rigidbody");
    r.add<BoxColliderComponent>("BoxCollider");
    r.add<SphereColliderComponent>("SphereCollider");
    r.add<MeshColliderComponent>("MeshCollider");
    r.add<HingeJointComponent>("HingeJoint");
    r.add<SixAxisJointComponent>("SixAxisJoint");
    r.add<VirtualCameraComponent>("VirtualCamera");
    r.add<CameraBrain>("CameraBrain");
    r.add<LensBlur>("LensBlur");
    r.add<ObjectSwitch>("ObjectSwitch");
    r.add<GroupSwitch>("GroupSwitch");
    r.add<RenderSettings>("RenderSettings");
    r.add<SplineNode>("SplineNode");
    r.add<SplinePath>("SplinePath");
}

} // namespace cf
