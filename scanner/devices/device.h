// The scanner device the scanner object has opened. ScnDevice speaks the
// standard SCSI scanner command set (connection types 0 and 1);
// ScnVendorDevice adds the vendor commands, sessions and user certification
// (connection type 2). Each owns one command transport.
#pragma once

#include "platform/win32.h"
#include "scanner/records/device_info.h"
#include "scanner/records/process_param.h"
#include "scanner/records/scan_param.h"
#include "scanner/transport/transport.h"

class ScnDevice {
 public:
  ScnDevice() = default;
  ScnDevice(const ScnDevice&) = delete;
  ScnDevice& operator=(const ScnDevice&) = delete;
  virtual ~ScnDevice();

  virtual DWORD Init(const BYTE* open_block, HMODULE transport);
  virtual DWORD GetLinesPerRead(DWORD budget, DWORD* lines);
  virtual DWORD TestReady();
  virtual DWORD ReadDeviceInfo(BYTE* record);
  virtual DWORD ReadIdentification(DWORD length, BYTE* buffer);
  virtual DWORD ReadSwitchState(DWORD* words);  // six words
  virtual DWORD ReadVendorWord(BYTE* buffer, BYTE selector);
  virtual DWORD GetPanelStatusData(BYTE* buffer);
  virtual DWORD BeginJob();
  virtual DWORD SetTransferMode(DWORD mode);
  virtual DWORD SetFeederMode(const DWORD* feeder);  // eight words
  virtual DWORD Position(DWORD operation);
  virtual DWORD SetScanParams(const ScnScanParam* params);
  virtual DWORD SetWindow(const ScnScanParam* params);
  // A movable block of image data; the block is the caller's in every case.
  virtual DWORD ReadImageData(DWORD size, DWORD line_bytes, HGLOBAL* out, DWORD* out_length);
  virtual DWORD ReadDataStatus(DWORD* words);  // data ready, job ended
  virtual DWORD WaitReady();
  virtual DWORD ReadImageSize(ScnImageFrame* frame);
  virtual DWORD ReadBufferInfo(ScnImageFrame* frame);
  virtual DWORD EndJob();
  virtual DWORD Certify(const char* user, const char* password);
  virtual DWORD Terminate();

  DWORD Connection() const { return connection_; }
  const ScnScanParam& Params() const { return params_; }
  ScnTransport* Transport() { return transport_; }

  // Repeats of TEST UNIT READY in WaitReady.
  static constexpr DWORD kNotReadyRetries = 5;
  static constexpr DWORD kNotReadyPauseMs = 1000;
  static constexpr DWORD kSequenceRetries = 10;
  static constexpr DWORD kStandardReadBudget = 163840;

 protected:
  // Makes the transport with the device class's sense table.
  DWORD MakeTransport(const BYTE* open_block, HMODULE module, const ScnSenseTable& table);
  // MODE SELECT of one page: 12 bytes, a zero header and the page.
  DWORD SendPage(BYTE page, const BYTE data[6]);
  // The 328-byte SET WINDOW list of the standard device.
  void BuildWindow(const ScnScanParam& p, BYTE list[328]) const;
  // A small READ of a data type into `buffer` (the end of data counts as success).
  DWORD ReadSmall(BYTE type, DWORD length, BYTE* buffer);
  DWORD CheckWaiting();  // the wait-for-first-data check of image and size reads

  DWORD connection_ = 0;
  ScnScanParam params_{};  // word 0 doubles as the wait flag
  ScnTransport* transport_ = nullptr;
};

// Document sizes of the vendor device: a size code to width and length in
// tenths of a millimetre; FALSE for an unknown code.
BOOL ScnDocSizeOf(BYTE code, DWORD* width, DWORD* length);

class ScnVendorDevice : public ScnDevice {
 public:
  DWORD Init(const BYTE* open_block, HMODULE transport) override;
  DWORD GetLinesPerRead(DWORD budget, DWORD* lines) override;
  DWORD TestReady() override;
  DWORD ReadDeviceInfo(BYTE* record) override;
  DWORD ReadIdentification(DWORD length, BYTE* buffer) override;
  DWORD ReadSwitchState(DWORD* words) override;
  DWORD ReadVendorWord(BYTE* buffer, BYTE selector) override;
  DWORD GetPanelStatusData(BYTE* buffer) override;
  DWORD BeginJob() override;
  DWORD SetTransferMode(DWORD mode) override;
  DWORD SetFeederMode(const DWORD* feeder) override;
  DWORD Position(DWORD operation) override;
  DWORD SetScanParams(const ScnScanParam* params) override;
  DWORD SetWindow(const ScnScanParam* params) override;
  DWORD ReadImageData(DWORD size, DWORD line_bytes, HGLOBAL* out, DWORD* out_length) override;
  DWORD WaitReady() override;
  DWORD ReadImageSize(ScnImageFrame* frame) override;
  DWORD ReadBufferInfo(ScnImageFrame* frame) override;
  DWORD EndJob() override;
  DWORD Certify(const char* user, const char* password) override;
  DWORD Terminate() override;

  // The size code of a detected document in pixels at the device's
  // resolutions; 0x88C0 for a code without a size.
  DWORD DocSizeToPixels(BYTE code, ScnImageFrame* frame) const;
  // 0 when the panel shows the system's language or the text is plain ASCII.
  DWORD CheckPanelLanguage(const char* text);

  bool SessionOpen() const { return session_ != 0; }
  static constexpr DWORD kVendorReadBudget = 16777215;

 private:
  DWORD CloseSessionNow();

  DWORD session_ = 0;
  DWORD waiting_ = 0;
  DWORD mode_ = 0;
  DWORD ended_ = 0;
  DWORD last_size_word_ = 0;
};

// The process-wide device table that the vendor device reads (eight entries).
BYTE* ScnDeviceTable();
