// Starts `compattatore lsp` for the line and train files and hands it the editor's buffers:
// the messages, the hover texts, the completion and the outline all come from the program.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const programma = vscode.workspace.getConfiguration('compattatore').get('path') || 'compattatore';
  client = new LanguageClient(
    'compattatore',
    'compattatore',
    { command: programma, args: ['lsp'] },
    { documentSelector: [{ scheme: 'file', language: 'compattatore' }] }
  );
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration((e) => {
      if (e.affectsConfiguration('compattatore.path')) {
        vscode.window.showInformationMessage('compattatore: reload the window to use the new program path.');
      }
    })
  );
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
