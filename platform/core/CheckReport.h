#pragma once
// Findings about authored data: each names the file, the object path, the field and what is wrong.
#include <string>
#include <vector>

namespace engine {

struct CheckFinding {
    std::string file;
    std::string objectPath;  // "Map/Tile 3", or empty for a data asset
    std::string field;       // "PathTile.successors[1]", or empty
    std::string message;

    /// "file:object-path:field: message"
    std::string ToString() const;
};

class CheckReport {
public:
    /// Where the next findings are (set by the checker while it walks the data).
    void SetLocation(std::string file, std::string objectPath) {
        m_file = std::move(file);
        m_objectPath = std::move(objectPath);
    }
    const std::string& File() const { return m_file; }
    const std::string& ObjectPath() const { return m_objectPath; }

    void Add(std::string field, std::string message) {
        m_findings.push_back({m_file, m_objectPath, std::move(field), std::move(message)});
    }
    void Add(CheckFinding finding) { m_findings.push_back(std::move(finding)); }
    const std::vector<CheckFinding>& Findings() const { return m_findings; }
    bool Empty() const { return m_findings.empty(); }

private:
    std::string m_file;
    std::string m_objectPath;
    std::vector<CheckFinding> m_findings;
};

}  // namespace engine
