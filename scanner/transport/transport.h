// The command transport of a scanner device: builds one request block at a
// time, hands it to the network transport module's SendCommand and turns
// what the module wrote back into one status code.
#pragma once

#include "platform/win32.h"
#include "scanner/transport/request_block.h"
#include "scanner/transport/sense_table.h"

constexpr DWORD kScnOpenBlockSize = 608;

// Request states and device states to status codes.
DWORD ScnMapVendorStatus(BYTE request_status);
DWORD ScnMapPanelStatus(BYTE device_state);
// A panel language code (two lower-case letters, NUL-terminated within the
// three bytes) to a language id; FALSE when unknown.
BOOL ScnPanelLanguageId(const BYTE code[3], WORD* id);

class ScnTransport {
 public:
  ScnTransport() = default;
  ScnTransport(const ScnTransport&) = delete;
  ScnTransport& operator=(const ScnTransport&) = delete;
  virtual ~ScnTransport() = default;

  virtual DWORD Init(const BYTE* open_block, HMODULE module, DWORD sense_count,
                     const ScnSenseRow* sense_rows);
  virtual DWORD TestUnitReady();
  virtual DWORD Inquiry(BYTE evpd, BYTE page, DWORD length, BYTE* buffer);
  virtual DWORD RequestSense(DWORD length, BYTE* buffer);
  virtual DWORD ModeSelect(DWORD length, BYTE* buffer);
  virtual DWORD ModeSense(BYTE page, DWORD length, BYTE* buffer);
  virtual DWORD ReserveUnit();
  virtual DWORD ReleaseUnit();
  virtual DWORD Scan(DWORD length, BYTE* buffer);
  virtual DWORD ReceiveDiagnostic(DWORD length, BYTE* buffer);
  virtual DWORD SendDiagnostic(DWORD length, BYTE* buffer);
  virtual DWORD SetWindow(DWORD length, BYTE* buffer);
  virtual DWORD GetWindow(BYTE single, DWORD length, BYTE* buffer);
  virtual DWORD Read(BYTE type, WORD qualifier, DWORD size, DWORD line_bytes, HGLOBAL* out,
                     DWORD* out_length);
  virtual DWORD Send(BYTE type, WORD qualifier, DWORD length, BYTE* buffer);
  virtual DWORD ObjectPosition(BYTE function, DWORD count);
  virtual DWORD GetBufferStatus(DWORD length, BYTE* buffer);
  virtual DWORD Clear();

  // Requests of the vendor device.
  DWORD OpenSession();
  DWORD CloseSession();
  DWORD ReadDeviceInfo(BYTE* buffer);   // 168 bytes
  DWORD ReadDeviceTable(BYTE* buffer);  // 192 bytes: eight 24-byte entries
  DWORD ReadIdentification(DWORD length, BYTE* buffer);
  DWORD ReadPanelLanguage(WORD* language);
  DWORD ReadVendorWord(BYTE* buffer, BYTE selector);  // 2 bytes
  DWORD GetPanelStatus();
  DWORD GetPanelStatusData(BYTE* buffer);  // 4 bytes
  DWORD ReadStream(BYTE type, WORD qualifier, DWORD size, DWORD line_bytes, HGLOBAL* out, DWORD* out_length,
                   BOOL wait);
  DWORD SendF9();

  // The information field of the last check condition: bytes not transferred.
  DWORD Residue() const { return residue_; }
  const BYTE* Block() const { return block_; }
  // The pause between polls of a device that is becoming ready (Sleep).
  void SetSleep(void (*sleep)(DWORD ms)) { sleep_ = sleep; }

  static constexpr DWORD kMaxRetries = 100;
  static constexpr DWORD kRetryPauseMs = 300;
  static constexpr DWORD kPieceBytes = 0xFF00;

 private:
  // Starts a request: a fresh block with the command, direction and data.
  void Prepare(const BYTE* command, BYTE command_length, DWORD direction, DWORD length, void* data);
  DWORD Execute();      // standard commands: sense lookup, retry while becoming ready
  DWORD ExecuteOnce();  // vendor requests: one send, request status only
  DWORD MapStatus();
  void SendNow();
  DWORD Simple6(BYTE op, BYTE b1, BYTE b2, BYTE b3, BYTE b4, DWORD direction, DWORD length, void* data);
  DWORD Window(BYTE op, BYTE single, DWORD length, BYTE* buffer);  // SET/GET WINDOW
  DWORD Vendor(const BYTE* command, BYTE command_length, DWORD direction, DWORD length, void* data);

  BYTE open_block_[kScnOpenBlockSize] = {};
  BYTE block_[scnreq::kSize] = {};
  ScnSendCommandFn send_ = nullptr;
  DWORD sense_count_ = 0;
  const ScnSenseRow* sense_rows_ = nullptr;
  DWORD residue_ = 0;
  void (*sleep_)(DWORD) = nullptr;
};
