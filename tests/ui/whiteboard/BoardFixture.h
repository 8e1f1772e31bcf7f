#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <vector>

#include "QBrushHelper.h"
#include "sdk/BrushEvent.h"

// A board that keeps what it posts, then lets the library have it.
class RecordingBoard : public QBrushHelper {
public:
    using QBrushHelper::QBrushHelper;
    std::vector<BrushToolEvent> posted;
    std::vector<BrushShape2dEvent> shapes;

protected:
    void post(const BrushToolEvent& event) override
    {
        posted.push_back(event);
        QBrushHelper::post(event);
    }
    void postShape(const BrushShape2dEvent& event) override
    {
        shapes.push_back(event);
        QBrushHelper::postShape(event);
    }
};

// A shown parent and a real board inside it.
class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_unique<QWidget>();
        parent->resize(1000, 500);
        parent->show();
        board = new RecordingBoard(parent.get());
        board->create("local-user", true, parent.get());
        board->posted.clear();
    }
    void TearDown() override
    {
        parent.reset();
        QApplication::processEvents();
    }
    std::unique_ptr<QWidget> parent;
    RecordingBoard* board = nullptr;
};
