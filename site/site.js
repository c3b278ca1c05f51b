(function () {
"use strict";
// Per declaration kind: its name and its group in an outline (t a type, v an
// enumeration's value, m a member, r a routine, c a constant, a variable).
var KINDS = /*KINDS*/[];
var loaded = {}, waiting = {};

// Data comes deflated, in base64.
function unpack(text) {
  var bytes = Uint8Array.from(atob(text), function (c) { return c.charCodeAt(0); });
  var stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate"));
  return new Response(stream).text().then(JSON.parse);
}

// A data file hands its data over under its name.
window.tvData = function (name, text) {
  var w = waiting[name] || [];
  delete waiting[name];
  loaded[name] = unpack(text);
  w.forEach(function (x) { loaded[name].then(x[0], x[1]); });
};

// Loads a data file by a script of its own, which works from file:// too.
function load(base, name) {
  if (loaded[name]) return loaded[name];
  return new Promise(function (resolve, reject) {
    var first = !waiting[name];
    (waiting[name] = waiting[name] || []).push([resolve, reject]);
    if (!first) return;
    var s = document.createElement("script");
    s.src = base + name + ".js";
    s.onerror = function () {
      var w = waiting[name] || [];
      delete waiting[name];
      w.forEach(function (x) { x[1](new Error("Cannot load " + s.src)); });
    };
    document.head.appendChild(s);
  });
}

function esc(s) {
  return String(s).replace(/[&<>"]/g, function (c) {
    return {"&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;"}[c];
  });
}
function frag(s) { return encodeURIComponent(s); }
function plural(n, one, many) { return n.toLocaleString("en") + " " + (n == 1 ? one : many); }

// ---- A listing: the line menu and the outline.

function closeMenu() {
  var old = document.querySelector(".tv-menu");
  if (old) old.remove();
}

function copyText(text) {
  if (navigator.clipboard && navigator.clipboard.writeText)
    return navigator.clipboard.writeText(text);
  var field = document.createElement("textarea");
  field.value = text;
  document.body.appendChild(field);
  field.select();
  document.execCommand("copy");
  field.remove();
  return Promise.resolve();
}

function openMenu(line, e) {
  var n = line.id.slice(line.id.lastIndexOf("L") + 1);
  var menu = document.createElement("div");
  menu.className = "tv-menu";
  menu.setAttribute("role", "menu");
  menu.setAttribute("aria-label", "Line " + n);
  var copy = document.createElement("button");
  copy.type = "button";
  copy.setAttribute("role", "menuitem");
  copy.textContent = "Copy the link to line " + n;
  copy.addEventListener("click", function (ev) {
    ev.stopPropagation();
    copyText(location.href.split("#")[0] + "#" + line.id).then(function () {
      copy.textContent = "Link to line " + n + " copied";
    }, function () { copy.textContent = "The link could not be copied"; });
  });
  menu.appendChild(copy);
  var source = document.querySelector("a.tv-source[data-line]");
  if (source) {
    var a = document.createElement("a");
    a.setAttribute("role", "menuitem");
    a.href = source.dataset.line.split("{line}").join(n);
    a.textContent = "Line " + n + " in the repository";
    menu.appendChild(a);
  }
  menu.style.left = e.pageX + "px";
  menu.style.top = e.pageY + "px";
  document.body.appendChild(menu);
  copy.focus();
}

function listing(pre) {
  document.addEventListener("click", function (e) {
    if (e.target.closest && e.target.closest(".tv-menu")) return;
    closeMenu();
    var line = e.target.closest && e.target.closest(".tv-g>span");
    if (!line || line.parentNode !== pre) return;
    // Only a click in the gutter, where the number is.
    if (e.clientX - line.getBoundingClientRect().left >= parseFloat(getComputedStyle(line).paddingLeft)) return;
    location.hash = line.id;
    openMenu(line, e);
  });
  document.addEventListener("keydown", function (e) { if (e.key == "Escape") closeMenu(); });
  var outline = document.querySelector("details.tv-outline");
  if (outline)
    outline.addEventListener("toggle", function () {
      if (outline.open && !outline.dataset.done) { outline.dataset.done = 1; buildOutline(outline, pre); }
    });
}

// The outline is made of the listing's own anchors, a kind letter each.
function buildOutline(outline, pre) {
  var prefix = outline.dataset.prefix || "", letters = outline.dataset.k || "";
  var anchors = pre.querySelectorAll("a[id]");
  var groups = {t: [], r: [], c: [], a: []}, types = {}, lastEnum = null;
  for (var i = 0; i < anchors.length && i < letters.length; i++) {
    var kind = KINDS[letters.charCodeAt(i) - 97];
    if (!kind) continue;
    var id = anchors[i].id, own = id.slice(prefix.length).replace(/-(\d+|d)$/, "");
    var dot = own.lastIndexOf("."), owner = dot > 0 ? own.slice(0, dot) : "";
    var item = {id: id, text: anchors[i].textContent, kind: kind[0], members: []};
    if (kind[1] == "v" && lastEnum) { lastEnum.members.push(item); continue; }
    if (owner && types[owner]) { types[owner].members.push(item); continue; }
    groups[{t: "t", m: "t", v: "c", r: "r", c: "c", a: "a"}[kind[1]]].push(item);
    if (kind[1] == "t") { types[own] = item; lastEnum = kind[0] == "enumeration" ? item : null; }
  }
  function items(list) {
    return "<ul>" + list.map(function (it) {
      var link = "<a href=\"#" + frag(it.id) + "\">" + esc(it.text) + "</a> <i>" + esc(it.kind) + "</i>";
      if (!it.members.length) return "<li>" + link + "</li>";
      return "<li><details><summary>" + link + " <small>(" + it.members.length + ")</small></summary>" +
             items(it.members) + "</details></li>";
    }).join("") + "</ul>";
  }
  var names = {t: "Types", r: "Routines", c: "Constants", a: "Variables"}, html = "";
  ["t", "r", "c", "a"].forEach(function (g) {
    if (groups[g].length) html += "<section><h2>" + names[g] + "</h2>" + items(groups[g]) + "</section>";
  });
  var box = document.createElement("div");
  box.className = "tv-outline-list";
  box.innerHTML = html || "<p>No declarations.</p>";
  outline.appendChild(box);
}

// ---- A part of the symbol index: its entries, and their uses on opening.

function ref(r) {
  if (r.length < 3) return "<code>" + esc(r[0]) + "</code>";
  return "<a href=\"" + esc(r[1]) + ".html#" + frag(r[2]) + "\"><code>" + esc(r[0]) + "</code></a>";
}

function entryHtml(data, prefix, e, k) {
  var name = e[0], owner = e[1], kind = KINDS[e[2]] ? KINDS[e[2]][0] : "declaration";
  var shown = owner ? owner + "." + name : name, anchor = e[6] || shown, id = e[7] || anchor;
  var page = "../" + data.pages[e[3]], line = e[5];
  var html = "<li id=\"" + esc(id) + "\"><a class=\"tv-decl\" href=\"" + esc(page) + "#" + frag(prefix + anchor) +
             "\"><code>" + (owner ? esc(owner) + "." : "") + "<b>" + esc(name) + "</b></code></a> <i>" + esc(kind) + "</i>";
  if (e[8]) html += " <code class=\"tv-sig\">" + esc(e[8]) + "</code>";
  html += "<br><span class=\"tv-where\"><a href=\"../" + esc(data.pages[e[4]]) + "\">" + esc(data.places[e[4]]) + "</a>";
  if (e[3] != e[4]) html += ", <a href=\"" + esc(page) + "\">" + esc(data.places[e[3]]) + "</a>";
  if (line) html += ", <a href=\"" + esc(page) + "#" + frag(prefix + "L" + line) + "\">line " + line + "</a>";
  html += "</span>";
  var type = e[14];
  if (type) {
    var parts = [];
    if (type.a && type.a.length) parts.push("ancestors " + type.a.map(ref).join(" \u2190 "));
    if (type.i && type.i.length) parts.push("interfaces " + type.i.map(ref).join(", "));
    if (type.f) parts.push("for " + ref(type.f));
    html += "<br><span class=\"tv-tree\">" + parts.join("; ") + "</span>";
  }
  var uses = e[9] || 0, pages = e[10] || 0, first = e[11] || 0, desc = e[13] || 0;
  if (first) {
    var what = [];
    if (uses) what.push("used " + plural(uses, "time", "times") + (pages > 1 ? " in " + pages + " pages" : ""));
    if (desc) what.push(plural(desc, "descendant", "descendants"));
    html += "<details data-k=\"" + k + "\" data-first=\"" + first + "\" data-chunks=\"" + (e[12] || 1) +
            "\"><summary>" + what.join(", ") + "</summary><div class=\"tv-uses\"></div></details>";
  }
  return html + "</li>";
}

// The line's text with the name marked where it stands as a word.
function marked(text, name) {
  var word = new RegExp("(^|[^A-Za-z0-9_])(" + name.replace(/[^A-Za-z0-9_]/g, "\\$&") + ")(?![A-Za-z0-9_])", "gi");
  var out = "", at = 0, m;
  while ((m = word.exec(text))) {
    var start = m.index + m[1].length;
    out += esc(text.slice(at, start)) + "<mark>" + esc(m[2]) + "</mark>";
    at = start + m[2].length;
  }
  return out + esc(text.slice(at));
}

function showUses(box, part, k, name, chunk, chunks, prefix) {
  var more = box.querySelector(".tv-more");
  if (more) more.remove();
  load("", part + "-u" + chunk).then(function (data) {
    var html = "";
    (data.desc[k] || []).forEach(function (r, i) {
      html += (i ? ", " : "<p class=\"tv-desc\">Known descendants: ") + ref(r);
    });
    if (html) html += "</p>";
    box.insertAdjacentHTML("beforeend", html);
    // A page's lines may come in several groups, in this file and the next.
    (data.uses[k] || []).forEach(function (group) {
      var page = "../" + data.pages[group[0]], last = box.lastElementChild, lines = "";
      for (var i = 1; i + 1 < group.length; i += 2)
        lines += "<li><a href=\"" + esc(page) + "#" + frag(prefix + "L" + group[i]) + "\">" + group[i] +
                 "</a> <code>" + marked(group[i + 1], name) + "</code></li>";
      if (last && last.tagName == "SECTION" && last.dataset.page == page)
        last.lastElementChild.insertAdjacentHTML("beforeend", lines);
      else
        box.insertAdjacentHTML("beforeend", "<section data-page=\"" + esc(page) + "\"><h3><a href=\"" + esc(page) +
                               "\">" + esc(data.places[group[0]]) + "</a></h3><ol>" + lines + "</ol></section>");
    });
    if (chunk < chunks) {
      var button = document.createElement("button");
      button.type = "button";
      button.className = "tv-more";
      button.textContent = "Show more uses";
      button.addEventListener("click", function () { showUses(box, part, k, name, chunk + 1, chunks, prefix); });
      box.appendChild(button);
    }
  }, function (error) { box.insertAdjacentHTML("beforeend", "<p>" + esc(error.message) + "</p>"); });
}

function land() {
  var old = document.querySelector(".tv-target");
  if (old) old.classList.remove("tv-target");
  var id = location.hash.slice(1);
  try { id = decodeURIComponent(id); } catch (x) {}
  var entry = id && document.getElementById(id);
  if (!entry || entry.tagName != "LI") return;
  entry.classList.add("tv-target");
  entry.scrollIntoView();
  var details = entry.querySelector("details");
  if (details) details.open = true;
}

function part(list) {
  var name = list.dataset.part, prefix = list.dataset.prefix || "";
  load("", name).then(function (data) {
    list.innerHTML = data.entries.map(function (e, k) { return entryHtml(data, prefix, e, k); }).join("");
    list.addEventListener("toggle", function (e) {
      var d = e.target;
      if (!d.open || d.dataset.done) return;
      d.dataset.done = 1;
      var entry = data.entries[+d.dataset.k];
      showUses(d.querySelector(".tv-uses"), name, d.dataset.k, entry[0], +d.dataset.first, +d.dataset.first +
               +d.dataset.chunks - 1, prefix);
    }, true);
    land();
    window.addEventListener("hashchange", land);
  }, function (error) { list.insertAdjacentHTML("beforebegin", "<p>" + esc(error.message) + "</p>"); });
}

// ---- The symbol index: the filter over every name, and the units asked
// for by sites that link into this one.

function index(input) {
  var found = document.getElementById("tv-found"), count = document.getElementById("tv-count");
  var names = null, ready = null;
  function all() {
    if (ready) return ready;
    var files = [];
    for (var i = 1; i <= +input.dataset.names; i++) files.push(load("symbols/", "names" + i));
    ready = Promise.all(files).then(function (list) {
      names = {text: "", starts: [], items: []};
      var text = [], length = 0;
      list.forEach(function (data) {
        data.parts.forEach(function (p) {
          p[1].forEach(function (n) {
            names.starts.push(length);
            names.items.push([p[0], n[0], n[1], n[2] || n[0], n[3] || 1]);
            var low = n[0].toLowerCase();
            text.push(low);
            length += low.length + 1;
          });
        });
      });
      // One text of every name, a line each, that indexOf runs through.
      names.text = text.join("\n") + "\n";
      return names;
    });
    return ready;
  }
  function which(at) {
    var lo = 0, hi = names.starts.length - 1;
    while (lo < hi) { var mid = (lo + hi + 1) >> 1; if (names.starts[mid] <= at) lo = mid; else hi = mid - 1; }
    return lo;
  }
  function search() {
    var value = input.value, q = value.trim().toLowerCase();
    if (!q) { found.hidden = true; count.textContent = ""; input.dataset.shown = value; return; }
    all().then(function () {
      if (input.value != value) return;
      var exact = [], start = [], rest = [], total = 0;
      for (var at = names.text.indexOf(q); at >= 0; at = names.text.indexOf(q, at + 1)) {
        var k = which(at), item = names.items[k], low = names.text.slice(names.starts[k], names.text.indexOf("\n", at));
        var bare = low.slice(low.lastIndexOf(".") + 1);
        total++;
        (low == q || bare == q ? exact : bare.indexOf(q) == 0 || low.indexOf(q) == 0 ? start : rest).push(item);
        at = names.starts[k] + low.length;  // one match a name
      }
      var shown = exact.concat(start, rest).slice(0, 200);
      found.innerHTML = shown.map(function (n) {
        var kind = KINDS[n[2]] ? KINDS[n[2]][0] : "";
        return "<li><a href=\"symbols/" + esc(n[0]) + ".html#" + frag(n[3]) + "\">" + esc(n[1]) + "</a> <i>" +
               esc(kind) + "</i>" + (n[4] > 1 ? " <small>(" + n[4] + ")</small>" : "") + "</li>";
      }).join("");
      found.hidden = false;
      count.textContent = plural(total, "name matches", "names match") +
                          (total > shown.length ? ", the first " + shown.length + " shown" : "");
      input.dataset.shown = value;
    }, function (error) { count.textContent = error.message; input.dataset.shown = value; });
  }
  input.addEventListener("input", search);
  input.addEventListener("focus", all);
  if (input.value) search();
  function unit() {
    var m = /^#unit:(.+)$/.exec(location.hash);
    if (!m) return;
    var wanted = decodeURIComponent(m[1]).toLowerCase();
    load("symbols/", "units").then(function (data) {
      var hit = data.units.filter(function (u) { return u[0] == wanted; })[0];
      if (hit && hit[1].length == 1) { location.replace(data.pages[hit[1][0]]); return; }
      count.textContent = hit ? "The unit " + wanted + " is in " + hit[1].length + " files of this tree:"
                              : "No unit " + wanted + " in this tree.";
      found.innerHTML = (hit ? hit[1] : []).map(function (p) {
        return "<li><a href=\"" + esc(data.pages[p]) + "\">" + esc(data.places[p]) + "</a></li>";
      }).join("");
      found.hidden = !hit;
    }, function (error) { count.textContent = error.message; });
  }
  unit();
  window.addEventListener("hashchange", unit);
}

function start() {
  var pre = document.querySelector("pre.tv-g");
  if (pre) listing(pre);
  var list = document.getElementById("tv-entries");
  if (list) part(list);
  var input = document.getElementById("tv-filter");
  if (input && input.dataset.names) index(input);
}
if (document.readyState == "loading") document.addEventListener("DOMContentLoaded", start);
else start();
})();
