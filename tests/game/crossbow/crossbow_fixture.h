// The session scene plus a crossbow rig: crossbow, rotation anchor, arrow pivot, a straight 10-unit
// preview path along +z, arrow skins that fly, a wall with a crack layer in front of it.
#pragma once

#include "game/crossbow/arbalet.h"
#include "game/crossbow/arrow.h"
#include "game/crossbow/arrow_length_scaler.h"
#include "game/crossbow/prediction.h"
#include "game/hazards/surface_snapper.h"
#include "game/session/constants.h"
#include "game/session/session_fixture.h"
#include "platform/bezier_path.h"
#include "platform/particles.h"
#include "platform/physics.h"

namespace testgame {

class CrossbowFixture : public SessionFixture {
  protected:
    /// Builds the session scene and the rig; with `wallZ` <= 0 there is no wall.
    void buildRig(float wallZ = 8.0f) {
        AppData::setIsFirstRun(false);
        build();
        for (ShopItemData& item : data->shopItems[shopTabsTypes::Arrow].TabData)
            makeArrowSkin(*item.itemTemplate.get());

        crossbowObject = scene.createObject("Crossbow");
        crossbowObject->setActive(false);  // created hooks run once the rig is wired
        crossbowObject->transform().setPosition({0, 1, 0});
        anchor = scene.createObject("Anchor", crossbowObject);
        pivot = scene.createObject("Pivot", anchor);
        SceneObject* previewObject = scene.createObject("Preview", anchor);
        path = previewObject->addComponent<BezierPath>();
        path->setControlPoints({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}, {0, 0, 10}});
        prediction = previewObject->addComponent<Prediction>();
        dotTemplate = scene.createTemplate("Dot");
        prediction->sphereTemplate = TemplateRef{"Dot", dotTemplate};
        prediction->predictedPath = path;
        prediction->distanceBetweenSphere = 1;
        prediction->preditcParent = dots = scene.createObject("Dots");
        gm->prediction = prediction;

        arbalet = crossbowObject->addComponent<Arbalet>();
        arbalet->arrowPivot = pivot;
        arbalet->RotationAnchor = anchor;
        arbalet->minSwipeLenght = 5;
        arbalet->RotationSensitivity = 30;
        arbalet->MaxRotationSpeed = 60;
        arbalet->X_AxisRotationLimits = {-20, 30};
        arbalet->Y_AxisRotationLimits = {-40, 40};
        arbalet->autoRotateSpeed = 20;
        muzzle = scene.createObject("Muzzle", crossbowObject)->addComponent<ParticleSystem>();
        arbalet->particles = {muzzle};
        prediction->arbalet = arbalet;
        gm->arbalet = arbalet;
        gm->OnManagerRestartEvent.addListener([this] { arbalet->ResetArbalet(); });
        sound->arrowThrow = {clip("Throw")};
        crossbowObject->setActive(true);

        if (wallZ > 0) {
            wall = scene.createObject("Wall");
            wall->setTag(std::string(Constants::WallTag));
            wall->setLayer(Constants::Walllayer);
            wall->transform().setPosition({0, 5, wallZ + 1});
            wall->addComponent<BoxCollider>()->setSize({20, 20, 2});
        }
        rt.runFrame();              // the session manager's first frame builds the level
        arbalet->RespawnArbalet();  // what the shop's refresh does in the game
    }

    void makeArrowSkin(SceneObject& skin) {
        auto* arrow = skin.addComponent<Arrow>();
        skin.setLayer(Constants::Arrowlayer);
        arrow->rb = skin.addComponent<Rigidbody>();
        arrow->rb->setUseGravity(false);
        arrow->rb->setKinematic(true);
        auto* collider = skin.addComponent<SphereCollider>();
        collider->setRadius(0.1f);
        collider->setIsTrigger(true);
        arrow->coll = collider;
        SceneObject* hold = scene.createTemplateChild("Hold", skin);
        hold->setTag(std::string(Constants::ArrowTag));
        SceneObject* stick = scene.createTemplateChild("Stick", skin);
        SceneObject* tip = scene.createTemplateChild("Tip", skin);
        SceneObject* tipPivot = scene.createTemplateChild("TipPivot", *stick);
        tipPivot->transform().setLocalPosition({0, 0, 0.5f});
        tip->transform().setLocalPosition({0, 0, 0.5f});
        auto* scaler = skin.addComponent<ArrowLengthScaler>();
        scaler->Stick = stick;
        scaler->Pointy = tip;
        scaler->PointyPivot = tipPivot;
        arrow->arrowScaler = scaler;
        arrow->speed = 30;
        arrow->lifetime = 2;
        arrow->ScaleMultiplier = 1.5f;
        arrow->LengthMultiplier = 2;
        arrow->scaleDuration = 0.1f;
        arrow->layersToCrack = 1 << Constants::Walllayer;
        if (!crackTemplate) {
            crackTemplate = scene.createTemplate("Crack");
            crackTemplate->addComponent<BoxCollider>();
            crackTemplate->addComponent<SurfaceSnapper>();
        }
        arrow->crackTemplates = {TemplateRef{"Crack", crackTemplate}};
        arrow->particles = {scene.createTemplateChild("HitFx", skin)->addComponent<ParticleSystem>()};
    }

    /// Starts the session as a UI click would: in the input step of the next frame, which it then runs.
    void startSessionFrame(bool releaseToo = false) {
        rt.setInputSource([this](engine::Runtime&) {
            gm->StartGame();
            rt.setInputSource({});
        });
        if (releaseToo) rt.pointerUp({540, 600});
        rt.runFrame();
    }

    /// A tap: down in one frame, up in the next.
    void tap() {
        rt.pointerDown({540, 600});
        rt.runFrame();
        rt.pointerUp({540, 600});
        rt.runFrame();
    }

    /// Runs frames until `done` holds (at most `limit`); true when it did.
    template <class F>
    bool runUntil(F done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) rt.runFrame();
        return done();
    }

    static float signedAngle(float a) { return a > 180 ? a - 360 : a; }
    std::vector<Arrow*> arrowsOnPivot() const {
        std::vector<Arrow*> out;
        for (SceneObject* c : pivot->children())
            if (auto* a = c->getComponent<Arrow>(); a && !c->isDestroyRequested()) out.push_back(a);
        return out;
    }
    int throwsPlayed() const { return count(soundsPlayed(), "Throw"); }

    SceneObject *crossbowObject = nullptr, *anchor = nullptr, *pivot = nullptr, *wall = nullptr;
    SceneObject *dotTemplate = nullptr, *dots = nullptr, *crackTemplate = nullptr;
    BezierPath* path = nullptr;
    Prediction* prediction = nullptr;
    Arbalet* arbalet = nullptr;
    ParticleSystem* muzzle = nullptr;
};

}  // namespace testgame
