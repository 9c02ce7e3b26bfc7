// Tables of small programs. All cases of a table run in one process, each in a subclass of Main.
#pragma once

#include <gmock/gmock.h>

#include <sstream>

#include "support/programs.h"

struct Case {
    std::string code;      // shows values with `call i`, `call l`, `call f`, `call d` and `call s`
    std::string expected;  // those values with blanks between; an exception shows as its class and detail
};

inline const std::string kShowingMethods = R"(
    static void i(int v) { load v print int print " " }
    static void l(long v) { load v print long print " " }
    static void f(float v) { load v print float print " " }
    static void d(double v) { load v print double print " " }
    static void s(String v) { load v print String print " " }
    static void report(Exception e) {
        load e call Object.getClass call Class.getName print String
        load e get Exception.detailMessage push null if_acmpeq done
        print ": " load e get Exception.detailMessage print String
    done:
    }
)";

// Each case runs twice: first through the resolving forms, then through the quick and fused ones.
inline void expectCases(const std::vector<Case>& cases, const std::string& members = "", std::string classes = "") {
    std::string body;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "Case" + std::to_string(i);
        body += "for round 0 2 { try { call " + name + ".run } catch Exception { call report } println \"\" }\n";
        classes += "\nclass " + name + " extends Main { static void run() { " + cases[i].code + " } }";
    }

    const test::Result result = test::runProgram(test::mainClass(body, kShowingMethods + members) + classes).plain();
    ASSERT_EQ(result.status, 0) << result;
    std::istringstream lines(result.out);
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            std::string line;
            std::getline(lines, line);
            if (line.ends_with(' ')) line.pop_back();
            EXPECT_EQ(line, c.expected) << c.code << "\nin round " << round;
        }
    }
}
