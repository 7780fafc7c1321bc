/*
 * Turns a node tree or a draw list into plain text, one line per node or command. printTree walks
 * the tree depth first and indents by level; printDrawList numbers the commands and formats them
 * through printCommand. Both build on the same small formatters, and floats go through num, so
 * equal values read alike in either output. Many attributes appear only when they differ from
 * their default, which keeps the lines short. No state is kept between calls.
 */
#include "support/DrawListPrinter.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/kite.h"

namespace testing_support {

namespace {

// Drops the namespace only at the very start: "kite::Sprite" becomes "Sprite", while a later
// "kite::" stays.
std::string className(const kite::Node* n) {
    std::string s = n->describe();
    if (s.rfind("kite::", 0) == 0) s = s.substr(6);
    return s;
}

std::string pt(const kite::Vec2& p) { return "(" + num(p.x) + "," + num(p.y) + ")"; }
std::string sz(const kite::Size& s) { return "(" + num(s.width) + "," + num(s.height) + ")"; }
std::string rc(const kite::Rect& r) {
    return "(" + num(r.origin.x) + "," + num(r.origin.y) + "," + num(r.size.width) + "," + num(r.size.height) + ")";
}
std::string col(const kite::Color3B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Prints the node before its children, two spaces deeper per level. Children come in the order of
// getChildren(); nothing is sorted by z here.
void printNode(const kite::Node* n, int depth, std::ostringstream& out) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << className(n);
    if (n->getTag() != kite::kNodeTagInvalid) out << " tag=" << n->getTag();
    out << " z=" << n->getZOrder() << " pos=" << pt(n->getPosition()) << " size=" << sz(n->getContentSize())
        << " anchor=" << pt(n->getAnchorPoint());
    if (n->getScaleX() != 1 || n->getScaleY() != 1) out << " scale=(" << num(n->getScaleX()) << "," << num(n->getScaleY()) << ")";
    if (n->getRotation() != 0) out << " rot=" << num(n->getRotation());
    if (n->getColor() != kite::Color3B::white()) out << " color=" << col(n->getColor());
    // The cast makes the opacity print as a number; a byte-sized type would be streamed as a
    // character.
    if (n->getOpacity() != 255) out << " opacity=" << static_cast<int>(n->getOpacity());
    if (!n->isVisible()) out << " hidden";
    // The label is tried first, so a node that is both a label and a sprite prints its text and
    // font, not its texture.
    if (auto* l = dynamic_cast<const kite::LabelTTF*>(n)) {
        out << " text=\"" << l->getString() << "\" font=" << num(l->getFontSize());
    } else if (auto* s = dynamic_cast<const kite::Sprite*>(n)) {
        if (s->getTexture()) out << " tex=" << s->getTexture()->getKey();
        out << " rect=" << rc(s->getTextureRect());
        if (s->isFlipX()) out << " flipX";
        if (s->isFlipY()) out << " flipY";
    }
    // These checks are independent of the chain above, so a node matching several types gets the
    // additions of each.
    if (auto* b = dynamic_cast<const kite::LabelBMFont*>(n)) out << " text=\"" << b->getString() << "\"";
    if (auto* a = dynamic_cast<const kite::LabelAtlas*>(n)) out << " text=\"" << a->getString() << "\"";
    if (auto* m = dynamic_cast<const kite::MenuItem*>(n)) {
        if (m->isSelected()) out << " selected";
        if (!m->isEnabled()) out << " disabled";
    }
    if (auto* v = dynamic_cast<const kite::ScrollView*>(n))
        out << " view=" << sz(v->getViewSize()) << " offset=" << pt(v->getContentOffset());
    if (auto* p = dynamic_cast<const kite::ProgressTimer*>(n)) out << " percent=" << num(p->getPercentage());
    out << "\n";
    for (const kite::Node* c : n->getChildren()) printNode(c, depth + 1, out);
}

const char* kindName(kite::DrawCommand::Kind k) {
    switch (k) {
        case kite::DrawCommand::Rect: return "Rect";
        case kite::DrawCommand::Quad: return "Quad";
        case kite::DrawCommand::Label: return "Label";
        case kite::DrawCommand::Radial: return "Radial";
    }
    // Reached only by a value outside the listed kinds. Without a default case the compiler can
    // warn when a new kind is missing above.
    return "?";
}

bool isDefaultProgram(std::string_view p) {
    return p == kite::kShader_PositionColor || p == kite::kShader_PositionTextureColor ||
           p == kite::kShader_PositionTextureA8Color;
}

}  // namespace

std::string num(float v) {
    // Tiny values become a plain 0. Otherwise -0.003 would be formatted as "-0.00" and trimmed to
    // "-0".
    if (std::fabs(v) < 0.005f) v = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    // Zeros go first, then a bare point: "2.50" becomes "2.5" and "100.00" becomes "100". The
    // point stops the loop before it can eat the zeros of the whole part.
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string printTree(const kite::Node* root) {
    std::ostringstream out;
    // A null root gives an empty string.
    if (root) printNode(root, 0, out);
    return out.str();
}

std::string printCommand(const kite::DrawCommand& c, bool describeNodes) {
    std::ostringstream out;
    out << kindName(c.kind);
    // This reads through the node pointer, so with describeNodes set the nodes must still be
    // alive. Otherwise the pointer is merely tested for null, and the tag comes from the command
    // itself.
    if (describeNodes && c.node) out << " " << className(c.node);
    if (c.tag != kite::kNodeTagInvalid && c.node) out << " tag=" << c.tag;
    if (!c.texture.empty()) out << " tex=" << c.texture << " px=" << rc(c.textureRect);
    if (c.flipX) out << " flipX";
    if (c.flipY) out << " flipY";
    if (c.kind == kite::DrawCommand::Label) out << " text=\"" << c.text << "\" font=" << num(c.fontSize);
    if (c.kind == kite::DrawCommand::Radial) out << " sweep=" << num(c.sweep) << " center=" << pt(c.radialCenter);
    kite::Rect b = c.bounds();
    // Prints two opposite corners, unlike rc, which prints origin and size: origin (10,20) with
    // size 30 by 40 reads "(10,20)-(40,60)".
    out << " at " << pt(b.origin) << "-" << pt(kite::Vec2(b.maxX(), b.maxY()));
    out << " color=" << col(c.color) << " a=" << static_cast<int>(c.opacity);
    if (c.clipped) out << " clip=" << rc(c.clip) << (c.isVisible() ? "" : " clipped-away");
    if (c.projected) out << " projected";
    // The three stock programs are left out, so a program name in the output marks a special
    // shader.
    if (!c.program.empty() && !isDefaultProgram(c.program)) out << " program=" << c.program;
    if (c.overlay) out << " overlay";
    return out.str();
}

std::string printDrawList(const kite::DrawList& list, bool describeNodes) {
    std::ostringstream out;
    for (size_t i = 0; i < list.size(); ++i) out << "#" << i << " " << printCommand(list[i], describeNodes) << "\n";
    return out.str();
}

}  // namespace testing_support
