/*
 * Holds the back office's style sheet and script as string constants and hands them out by file
 * name. staticFile returns a pointer to a body with its content type, or null, so a caller has to
 * test the result. The script listens on the whole document, which covers elements added to a page
 * later: a file input that names an image in `data-preview` shows the chosen picture before any
 * upload, and a submit whose button or form carries `data-confirm` asks first and is stopped on a
 * refusal. The button's question wins over the form's.
 */
#include "server/admin/assets.h"

#include <string>

namespace pos::server::admin {

namespace {

// The text runs up to `)CSS"`, so quotes and brackets inside need no escapes. The max-width block
// has to stay last: its rules for `main` or `td.actions` weigh the same as those above, and the
// later one wins. Up to 640px the head of a `table.list` vanishes and its cells become blocks, so
// a cell is named only if the page gives it `data-k`. Grids fit their columns to the room: at 16px
// per rem, a form.card directly in the widest `main` has 1034px inside, enough for four columns of
// 240px with 16px gaps.
const char* const kCss = R"CSS(
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; }
body { margin: 0; font: 16px/1.45 "Noto Sans Thai", "Loma", "Garuda", "Norasi", system-ui, sans-serif;
  color: #1d2327; background: #f3f4f6; }
header.top { background: #14532d; color: #fff; padding: .5rem 1rem; display: flex; flex-wrap: wrap;
  align-items: center; gap: .5rem 1rem; }
header.top .brand { font-weight: 700; font-size: 1.1rem; margin-right: auto; }
header.top a { color: #fff; }
header.top form.inline button { background: transparent; border: 1px solid #fff; color: #fff; }
nav.pages { background: #fff; border-bottom: 1px solid #d1d5db; padding: .25rem .5rem;
  display: flex; flex-wrap: wrap; gap: .25rem; }
nav.pages a { padding: .4rem .65rem; border-radius: .4rem; color: #14532d; text-decoration: none; }
nav.pages a.on { background: #14532d; color: #fff; }
main { max-width: 1100px; margin: 0 auto; padding: 1rem; }
h1 { font-size: 1.45rem; margin: .25rem 0 1rem; }
h2 { font-size: 1.15rem; margin: 1.25rem 0 .5rem; }
.card { background: #fff; border: 1px solid #d1d5db; border-radius: .6rem; padding: 1rem; margin-bottom: 1rem; }
form.card, .grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(15rem, 1fr)); gap: .75rem 1rem;
  align-items: end; }
form.card > button, form.card > .wide, .grid > .wide { grid-column: 1 / -1; }
label { display: flex; flex-direction: column; gap: .2rem; font-size: .9rem; color: #374151; }
label.check { flex-direction: row; align-items: center; gap: .5rem; font-size: 1rem; }
input, select, textarea, button { font: inherit; }
input[type=text], input[type=email], input[type=password], input[type=number], input[type=file], select, textarea {
  width: 100%; padding: .45rem .55rem; border: 1px solid #9ca3af; border-radius: .4rem; background: #fff; }
textarea { resize: vertical; }
button { padding: .45rem .9rem; border-radius: .4rem; border: 1px solid #14532d; background: #14532d; color: #fff;
  cursor: pointer; min-height: 2.4rem; }
button.plain { background: #fff; color: #14532d; }
button.danger { background: #fff; color: #b91c1c; border-color: #b91c1c; }
form.inline { display: inline; margin: 0; }
table.list { width: 100%; border-collapse: collapse; background: #fff; border: 1px solid #d1d5db; }
table.list th, table.list td { text-align: left; padding: .45rem .55rem; border-bottom: 1px solid #e5e7eb;
  vertical-align: middle; }
table.list th { background: #f9fafb; font-size: .85rem; color: #4b5563; }
td.actions { white-space: nowrap; }
td.actions form.inline button { padding: .25rem .55rem; min-height: 2rem; margin: .1rem; }
.row-form { display: flex; flex-wrap: wrap; gap: .4rem; align-items: center; }
.row-form input[type=text], .row-form select { width: auto; flex: 1 1 8rem; }
p.error { background: #fef2f2; border: 1px solid #fca5a5; color: #991b1b; padding: .6rem .8rem; border-radius: .4rem;
  white-space: pre-line; }
p.done { background: #ecfdf5; border: 1px solid #6ee7b7; color: #065f46; padding: .6rem .8rem; border-radius: .4rem; }
.muted { color: #6b7280; font-size: .9rem; }
.soldout { color: #b91c1c; font-weight: 700; }
img.thumb, span.thumb { width: 56px; height: 56px; object-fit: cover; border-radius: .35rem; background: #e5e7eb; display: block; }
img.preview { max-width: 220px; max-height: 220px; border-radius: .5rem; display: block; }
.lang a { margin-left: .5rem; }
pre.doc { white-space: pre-wrap; word-break: break-word; font-size: .8rem; margin: 0; max-width: 28rem; }
svg.plan { display: block; width: 100%; max-width: 40rem; max-height: 22rem; margin-top: .5rem; background: #f4f1ea; border-radius: .5rem; }
svg.plan rect { fill: #fff; stroke: #8a6d3b; stroke-width: 3; }
svg.plan text { font-size: 28px; text-anchor: middle; dominant-baseline: middle; fill: #333; }
.place { display: flex; flex-wrap: wrap; gap: .3rem; }
.place label { gap: .1rem; font-size: .8rem; }
.row-form .place input[type=text] { flex: none; width: 4.5em; }
ul.changes { margin: 0; padding-left: 1rem; font-size: .85rem; max-width: 40rem; word-break: break-word; }
ul.changes .field { font-weight: 600; }
ul.changes del { color: #9a3a2a; }
ul.changes ins { color: #2a6a3a; text-decoration: none; }
@media (max-width: 640px) {
  main { padding: .6rem; }
  table.list thead { display: none; }
  table.list, table.list tbody, table.list tr, table.list td { display: block; width: 100%; }
  table.list tr { border-bottom: 2px solid #d1d5db; padding: .35rem 0; }
  table.list td { border: 0; padding: .2rem .55rem; }
  table.list td[data-k]::before { content: attr(data-k) ": "; color: #6b7280; font-size: .85rem; }
  td.actions { white-space: normal; }
  pre.doc { max-width: 100%; }
}
)CSS";

// Small helps only; every page works without it.
const char* const kJs = R"JS(
document.addEventListener('change', function (e) {
  var input = e.target;
  if (!input.matches || !input.matches('input[type=file][data-preview]')) return;
  var img = document.getElementById(input.getAttribute('data-preview'));
  if (img && input.files && input.files[0]) { img.src = URL.createObjectURL(input.files[0]); img.hidden = false; }
});
document.addEventListener('submit', function (e) {
  var button = e.submitter;
  var ask = (button && button.getAttribute('data-confirm')) || e.target.getAttribute('data-confirm');
  if (ask && !window.confirm(ask)) e.preventDefault();
});
)JS";

}  // namespace

// The match is exact, case included, and a name with a directory or a slash in front finds
// nothing. A further file needs its constant, its static entry and its own test here.
const StaticFile* staticFile(const std::string& name) {
    // Built once, on the first call, and kept until the program ends, so the returned pointers
    // stay valid and callers must not free them. Both entries are const, so threads can read them
    // at the same time.
    static const StaticFile css{kCss, "text/css; charset=utf-8"};
    // `body` is a view made from a plain pointer: its length is found by counting up to the ending
    // zero, so a zero byte within the text would cut the file short.
    static const StaticFile js{kJs, "text/javascript; charset=utf-8"};
    if (name == "admin.css") return &css;
    if (name == "admin.js") return &js;
    return nullptr;
}

}  // namespace pos::server::admin
