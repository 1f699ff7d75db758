// A headless engine with an empty scene running, for tests that put nodes on it.
#pragma once

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "support/Harness.h"

class RunningSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = kovrat::Scene::create();
        h.runScene(scene);
    }

    ktest::Harness h;
    kovrat::Scene* scene = nullptr;
};
