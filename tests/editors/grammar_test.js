// The TextMate grammar of editors/vscode, read by the tokenizer VS Code uses
// (vscode-textmate with vscode-oniguruma): a table of lines with the scopes
// their parts must get, then every script of docs/guide.md and examples/,
// after each of which the tokenizer must be back at the top level (no
// literal or comment left open by a misread line).
// Usage: node grammar_test.js EXTENSION_DIR GUIDE.md EXAMPLES_DIR
"use strict";
const fs = require("fs");
const path = require("path");

const [extDir, guidePath, examplesDir] = process.argv.slice(2);
const from = [path.join(extDir, "node_modules")];
let vsctm, oniguruma;
try {
  vsctm = require(require.resolve("vscode-textmate", { paths: from }));
  oniguruma = require(require.resolve("vscode-oniguruma", { paths: from }));
} catch (e) {
  console.log(`skipped: vscode-textmate and vscode-oniguruma are not installed (npm install in ${extDir})`);
  process.exit(77);
}

async function loadGrammar() {
  const wasm = fs.readFileSync(require.resolve("vscode-oniguruma/release/onig.wasm", { paths: from }));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scopeName) => {
      if (scopeName !== "source.moruka") return null;
      const file = path.join(extDir, "syntaxes", "moruka.tmLanguage.json");
      return vsctm.parseRawGrammar(fs.readFileSync(file, "utf8"), file);
    },
  });
  return registry.loadGrammar("source.moruka");
}

// Lines tokenized from the top; each check: the text of one part (its first
// occurrence, or the nth with "#n") and a scope it must carry, or "!scope"
// for one it must not.
const CASES = [
  ["「こんにちは、{名前}さん」を表示", [["「", "string.quoted.double.kagi"], ["名前", "meta.embedded.expression"],
    ["を", "keyword.operator.particle"], ["表示", "support.function.builtin"]]],
  ["X=「1行目\\n2行目」", [["\\n", "constant.character.escape"], ["=", "keyword.operator.comparison"]]],
  ["' 一重引用符から行末まで", [["一重引用符", "comment.line.quote"]]],
  ["// 二重スラッシュ「」", [["二重", "comment.line.double-slash"], ["「", "!string"]]],
  ["/* 囲む */ 「あ」を表示", [["囲む", "comment.block"], ["あ", "string.quoted.double.kagi"], ["表示", "!comment"]]],
  ["*挨拶文(?を,?で)", [["挨拶文", "entity.name.function.label"], ["?を,?で", "variable.parameter.pattern"]]],
  ["もし、点数>=80ならば「よし」を表示", [["もし", "keyword.control"], [">=", "keyword.operator.comparison"],
    ["80", "constant.numeric"], ["ならば", "keyword.control"], ["、", "punctuation.separator"]]],
  ["「abc123」を『(\\d+)』で正規表現マッチ", [["(\\d+)", "string.quoted.other.raw"], ["\\d", "!constant.character.escape"],
    ["で", "keyword.operator.particle"], ["正規表現マッチ", "support.function.builtin"]]],
  ["3回(「{回数}回目」を表示)", [["回", "keyword.control.repeat"], ["回数", "support.variable.builtin"]]],
  ["(表#2#1)を表示", [["#", "keyword.operator.index"], ["2", "constant.numeric"]]],
  ["それを表示。文字サイズは11", [["それ", "variable.language"], ["。", "punctuation.terminator"],
    ["文字サイズ", "support.variable.builtin"], ["は", "keyword.operator.particle"]]],
  ["iを1から10まで繰り返す", [["から", "keyword.operator.particle"], ["まで", "keyword.operator.particle"],
    ["繰り返す", "keyword.control"]]],
  ["あいさつを表示", [["さ", "!keyword.operator.particle"]]],
  ["@@#生の\\文字#を表示", [["生の\\文字", "string.quoted.other.raw.at"], ["\\", "!constant.character.escape"]]],
  ["{ 波かっこは注釈 }「あ」と言う", [["波かっこ", "comment.block.brace"], ["言う", "support.function.builtin"]]],
];

function scopesAt(tokens, line, text, nth) {
  let at = -1;
  for (let i = 0; i < nth; i++) at = line.indexOf(text, at + 1);
  if (at < 0) return null;
  const t = tokens.find((k) => k.startIndex <= at && at < k.endIndex);
  return t ? t.scopes : null;
}

function mrkBlocks(markdown) {
  const blocks = [];
  let current = null;
  for (const line of markdown.split("\n")) {
    if (current === null && /^```mrk\s*$/.test(line)) current = [];
    else if (current !== null && /^```/.test(line)) { blocks.push(current); current = null; }
    else if (current !== null) current.push(line);
  }
  return blocks;
}

async function main() {
  const grammar = await loadGrammar();
  let failures = 0;
  const fail = (msg) => { console.log(msg); failures++; };

  for (const [line, checks] of CASES) {
    const { tokens } = grammar.tokenizeLine(line, vsctm.INITIAL);
    for (const [part, want] of checks) {
      const [text, nth] = part.includes("#", 1) && /#\d+$/.test(part) ? [part.replace(/#\d+$/, ""), +part.match(/#(\d+)$/)[1]] : [part, 1];
      const scopes = scopesAt(tokens, line, text, nth);
      if (!scopes) { fail(`${line}: no "${text}"`); continue; }
      const negated = want.startsWith("!");
      const scope = negated ? want.slice(1) : want;
      const has = scopes.some((s) => s.startsWith(scope));
      if (has === negated) fail(`${line}: "${text}" has ${scopes.join(" ")}; ${negated ? "must not have" : "wants"} ${scope}`);
    }
  }

  // Whole scripts: each must leave the tokenizer at the top level.
  const scripts = mrkBlocks(fs.readFileSync(guidePath, "utf8")).map((b, i) => [`docs/guide.md block ${i + 1}`, b]);
  for (const f of fs.readdirSync(examplesDir).filter((n) => n.endsWith(".mrk")).sort())
    scripts.push([`examples/${f}`, fs.readFileSync(path.join(examplesDir, f), "utf8").split(/\r?\n/)]);
  // The snippets, their placeholders filled with their defaults.
  const manifest = JSON.parse(fs.readFileSync(path.join(extDir, "package.json"), "utf8"));
  for (const entry of manifest.contributes.snippets) {
    const snippets = JSON.parse(fs.readFileSync(path.join(extDir, entry.path), "utf8"));
    for (const [name, snippet] of Object.entries(snippets)) {
      const body = snippet.body.join("\n").replace(/\$\{\d+:([^}]*)\}/g, "$1").replace(/\$\d+/g, "");
      scripts.push([`snippet ${name}`, body.split("\n")]);
    }
  }
  for (const file of [manifest.contributes.languages[0].configuration, manifest.contributes.grammars[0].path, manifest.main])
    if (!fs.existsSync(path.join(extDir, file))) fail(`package.json names ${file}, which is missing`);
  const probe = "Aを表示";
  for (const [name, lines] of scripts) {
    let stack = vsctm.INITIAL;
    for (const line of lines) stack = grammar.tokenizeLine(line, stack).ruleStack;
    const { tokens } = grammar.tokenizeLine(probe, stack);
    const left = tokens.flatMap((t) => t.scopes).filter((s) => s !== "source.moruka" && !s.startsWith("keyword.operator.particle") &&
      !s.startsWith("support.function.builtin"));
    if (left.length) fail(`${name}: ends inside ${[...new Set(left)].join(" ")}`);
  }
  console.log(`${CASES.length} lines and ${scripts.length} scripts tokenized, ${failures} failures`);
  process.exit(failures ? 1 : 0);
}

main().catch((e) => { console.log(e.stack || String(e)); process.exit(1); });
