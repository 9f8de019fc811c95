// A tree source on a project of the real project server, with its message boxes, errors and output pane recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "desktop/common/client/tests/running_service.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/top_items.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/os/cp1251.h"
#include "tests/support/project/test_project.h"

namespace velmora {

class TreeTest : public testing::Test {
protected:
    static constexpr char kServer[] = "127.0.0.1";

    TreeTest() {
        source->OnMessageBox = [this](TObject&, const TMessageBox& box, TModalResult& result) {
            boxes.push_back(box.text);
            result = answers.empty() ? box.buttons.front() : answers.front();
            if (!answers.empty()) answers.pop_front();
        };
        source->OnError = [this](TObject&, const std::string& message, bool& handled) {
            errors.push_back(message);
            handled = true;
        };
        ProjectTreeServices& services = TreeServices();
        services.outputClear = [this] { output.clear(); };
        services.outputShow = [] {};
        services.outputAdd = [this](const std::string& line) { output.push_back(line); };
    }
    ~TreeTest() override {
        TreeServices() = {};
        ServerModuleList().DisconnectServer({}, false);
    }

    // The project opened as the single project of the tree.
    TProjectItem& OpenProject() {
        TProjectItem* const item = source->OpenProject(kServer, project.Guid(), false, project.Name());
        EXPECT_NE(item, nullptr);
        item->LoadItems(false, false, false);
        TVelServerModule& module = *item->GetServerModule();
        module.Services.output = [this](const std::string& line) { output.push_back(line); };
        return *item;
    }

    bool OutputHas(std::string_view line) const { return std::ranges::find(output, line) != output.end(); }

    // The payload with one field of a record section set to a text that the field cannot take.
    static FieldLines Spoiled(FieldLines lines, std::string_view section, std::string_view field) {
        const auto start = std::ranges::find(lines, "[" + std::string{section} + "]");
        const auto line = std::find_if(
            start, lines.end(), [&](const std::string& text) { return text.starts_with(std::string{field} + "="); });
        EXPECT_NE(line, lines.end()) << section << "." << field;
        if (line != lines.end()) *line = std::string{field} + "=not a number";
        return lines;
    }

    RunningService service;
    ProjectBuilder project{FreshProject(kServer)};
    Owned<TWorkbenchTreeSource> source = NewOwned<TWorkbenchTreeSource>();
    std::deque<TModalResult> answers;
    std::vector<std::string> boxes;
    std::vector<std::string> errors;
    std::vector<std::string> output;
};

}  // namespace velmora
