// Starts `moruka --lsp` for .mrk files and `moruka --dap` for launch
// configurations of type "moruka". Colouring, snippets, brackets and the
// debugger work without npm; the language server needs `npm install
// --omit=dev` here (for vscode-languageclient). moruka is found on the PATH
// or in the setting moruka.path.
const vscode = require("vscode");

let client;

function morukaCommand() {
  return vscode.workspace.getConfiguration("moruka").get("path") || "moruka";
}

function activate(context) {
  context.subscriptions.push(
    vscode.debug.registerDebugAdapterDescriptorFactory("moruka", {
      createDebugAdapterDescriptor: () => new vscode.DebugAdapterExecutable(morukaCommand(), ["--dap"]),
    }));
  let lsp;
  try {
    lsp = require("vscode-languageclient/node");
  } catch (e) {
    vscode.window.showWarningMessage(
      "Moruka: vscode-languageclient is not installed; run `npm install --omit=dev` in the extension's folder " +
        "for diagnostics and completion.");
    return;
  }
  const server = { command: morukaCommand(), args: ["--lsp"] };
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
