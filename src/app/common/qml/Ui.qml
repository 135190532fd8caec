pragma Singleton
import QtQuick
import Qpos.Common

// Colours, sizes and the translation lookup shared by every screen.
QtObject {
    readonly property real base: Shell.baseFontSize
    readonly property real large: Shell.largeFontSize
    readonly property bool large_screen: Shell.isLargeScreen

    readonly property color primary: "#1565c0"
    readonly property color accent: "#ffb300"
    readonly property color red: "#d32f2f"
    readonly property color green: "#388e3c"
    readonly property color orange: "#ef6c00"
    readonly property color blue: "#1976d2"
    readonly property color grey: "#757575"
    readonly property color tableInUse: "#448aff"
    readonly property color tableFree: "#78909c"

    // Ordering: category tiles by type, cart lines by status, coupon eligibility.
    readonly property color dishTile: "#ff8f00"
    readonly property color productTile: "#00897b"
    readonly property color unsaved: "#0d47a1"
    readonly property color saved: "#212121"
    readonly property color noCoupon: orange
    readonly property color couponBadge: blue
    readonly property color selectedRow: "#eeeeee"
    readonly property color divider: "#e0e0e0"
    readonly property color panel: "#fafafa"
    readonly property color online: "#43a047"
    readonly property color total: "#2e7d32"
    readonly property color shade: "#33000000"
    // Printer settings: a printer the last scan did not find; the scan button while scanning.
    readonly property color notFound: "#ffcdd2"
    readonly property color blueGrey: "#607d8b"

    // Surfaces and text shared by every screen.
    readonly property color pageBackground: "#eceff1"
    readonly property color card: "#f5f5f5"
    readonly property color rule: "#cfd8dc"
    readonly property color textDark: "#263238"
    readonly property color textMuted: "#455a64"
    readonly property color selectedTab: "#e3f2fd"
    readonly property color scrollThumb: "#90a4ae"
    readonly property color disabledFill: "#1f000000"
    // Disabled buttons with a white label need a solid grey behind it.
    readonly property color disabledSolid: "#bdbdbd"
    readonly property color shadowEdge: "#00000000"
    // Light app bars (kitchen display): white bar, near-black text.
    readonly property color lightBar: "white"
    readonly property color lightBarText: "#dd000000"
    // Kitchen cards: the head of an order still cooking, and of a finished one.
    readonly property color kitchenHead: "#bbdefb"
    readonly property color kitchenHeadDone: rule
    // Over a category's picture, so its white name stays readable.
    readonly property color pictureShade: "#73000000"

    // Sizes: spacing steps, corner radius, and the smallest touch target.
    readonly property real spacing: 8
    readonly property real spacingLarge: 16
    readonly property real radius: 8
    readonly property real touch: 48

    function icon(name) { return "qrc:/Qpos/assets/images/icons/" + name + ".svg" }
    function image(name) { return "qrc:/Qpos/assets/images/" + name + ".svg" }

    // Reading Loc.revision makes every binding that translates follow a change of language.
    function tr(key) { return Loc.revision >= 0 ? Loc.translate(key) : "" }
}
