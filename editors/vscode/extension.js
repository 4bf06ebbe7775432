// Starts `moruka --lsp` for .mrk files. Colouring, snippets and brackets work
// without it; the language server needs `npm install --omit=dev` here (for
// vscode-languageclient) and moruka on the PATH or in the setting moruka.path.
const vscode = require("vscode");

let client;

function activate(context) {
  let lsp;
  try {
    lsp = require("vscode-languageclient/node");
  } catch (e) {
    vscode.window.showWarningMessage(
      "Moruka: vscode-languageclient is not installed; run `npm install --omit=dev` in the extension's folder " +
        "for diagnostics and completion.");
    return;
  }
  const command = vscode.workspace.getConfiguration("moruka").get("path") || "moruka";
  const server = { command, args: ["--lsp"] };
  client = new lsp.LanguageClient("moruka", "Moruka", server, {
    documentSelector: [{ scheme: "file", language: "moruka" }],
  });
  client.start();
  context.subscriptions.push({ dispose: () => client && client.stop() });
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
